# Runs a host program with --texts and compares what it writes with the expected file.
#   cmake -DPROGRAM=... -DPDF=... -DEXPECTED=... -P CompareTexts.cmake
execute_process(COMMAND ${PROGRAM} ${PDF} --texts RESULT_VARIABLE result OUTPUT_VARIABLE texts ERROR_VARIABLE error)
file(READ ${EXPECTED} expected)
if(NOT result EQUAL 0 OR NOT texts STREQUAL expected)
  message(FATAL_ERROR "exit ${result} ${error}\nwritten:\n${texts}\nexpected:\n${expected}")
endif()
file(READ ${PDF} head LIMIT 5)
if(NOT head MATCHES "^%PDF-")
  message(FATAL_ERROR "no PDF file")
endif()
