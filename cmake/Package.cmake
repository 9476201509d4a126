# What `cmake --install` puts in the prefix: the libraries, their headers under
# include/NimboReport (included as "engine/Report.h" and so on, as inside the project) and the
# CMake package NimboReport, whose one target NimboReport::NimboReport brings every library
# with its Qt, CUPS and JPEG dependencies. A subproject links the same target by the same name.
include(CMakePackageConfigHelpers)

set(NB_LIBRARIES nbplatform nbqtprinter nbengine nbbarcode nbpreview nbeditors)
add_library(NimboReport INTERFACE)
target_link_libraries(NimboReport INTERFACE ${NB_LIBRARIES})
add_library(NimboReport::NimboReport ALIAS NimboReport)

set(NB_INCLUDE_ROOT ${CMAKE_INSTALL_INCLUDEDIR}/NimboReport)
set(NB_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/NimboReport)
install(TARGETS ${NB_LIBRARIES} NimboReport EXPORT NimboReportTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${NB_INCLUDE_ROOT})
foreach(folder platform engine barcode preview editors)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${folder} DESTINATION ${NB_INCLUDE_ROOT}
    FILES_MATCHING PATTERN "*.h" PATTERN "*_p.h" EXCLUDE)
endforeach()
install(EXPORT NimboReportTargets NAMESPACE NimboReport:: DESTINATION ${NB_PACKAGE_DIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/NimboReportConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/NimboReportConfig.cmake INSTALL_DESTINATION ${NB_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/NimboReportConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/NimboReportConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/NimboReportConfigVersion.cmake DESTINATION ${NB_PACKAGE_DIR})
