# Installs the build into a fresh prefix, builds the consumer project against that prefix alone
# and runs its host program over the demonstration's template into a PDF file.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DSOURCE_DIR=... -DGENERATOR=... -DCXX=... [-DLAUNCHER=...]
#         [-DLINK_FLAGS=...] -P InstallAndConsume.cmake
set(prefix ${WORK_DIR}/prefix)
set(consumer ${WORK_DIR}/build)
set(pdf ${WORK_DIR}/consumer.pdf)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
foreach(file lib/libnbengine.a include/NimboReport/engine/Report.h lib/cmake/NimboReport/NimboReportConfig.cmake)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/consumer -B ${consumer} -G ${GENERATOR}
  -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER}
  -DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS} -DCMAKE_BUILD_TYPE=Release
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${consumer} COMMAND_ERROR_IS_FATAL ANY)

execute_process(COMMAND ${consumer}/HostReport ${SOURCE_DIR}/demo/BarCodeDemo.nbf ${SOURCE_DIR}/demo/Clienti.xml ${pdf}
  COMMAND_ERROR_IS_FATAL ANY)
file(READ ${pdf} head LIMIT 5)
if(NOT head MATCHES "^%PDF-")
  message(FATAL_ERROR "the consumer's host program wrote no PDF file")
endif()
