# The example host over a table without the template's barcode field: it fails, and prints the
# preparation error with each of its lines on a line of its own (no carriage return, which makes
# a terminal write each line over the one before).
#   cmake -DHOST=... -DTEMPLATE=... -DTABLE=... -DWORK_DIR=... -P HostReportError.cmake
file(READ ${TABLE} table)
string(REGEX REPLACE "<FIELD attrname=\"BarCode\"[^>]*>\n" "" table "${table}")
string(REGEX REPLACE " BarCode=\"[0-9]*\"" "" table "${table}")
file(MAKE_DIRECTORY ${WORK_DIR})
file(WRITE ${WORK_DIR}/senza-codice.xml "${table}")
execute_process(COMMAND ${HOST} ${TEMPLATE} ${WORK_DIR}/senza-codice.xml ${WORK_DIR}/senza-codice.pdf
  RESULT_VARIABLE result ERROR_VARIABLE error)
string(FIND "${error}" "\r" cr)
if(NOT result EQUAL 1 OR NOT cr EQUAL -1 OR NOT error MATCHES "preparazione\n.*\nPagina: 1\n$")
  message(FATAL_ERROR "exit ${result}, error text:\n${error}")
endif()
