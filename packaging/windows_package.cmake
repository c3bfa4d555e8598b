# The Windows package: cpack -G ZIP makes qlm-VERSION-win64.zip with qlm.exe,
# its help document beside it, an example QLM.DEF, the README and the demo
# net with demo.bat, in one folder qlm-VERSION-win64\ as a user unpacks it.
#
# The demo's QLM.DEF and batch files are kept as UTF-8 in
# packaging/windows/ and written as Shift-JIS with CR LF lines, as the
# command processor and QLM read them.
set(qlm_windows_demo ${CMAKE_BINARY_DIR}/windows-demo)
set(qlm_windows_demo_files)
foreach(name QLM.DEF demo.bat democnv.bat)
  set(source ${PROJECT_SOURCE_DIR}/packaging/windows/${name})
  set(target ${qlm_windows_demo}/${name})
  add_custom_command(
    OUTPUT ${target}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${qlm_windows_demo}
    COMMAND sh -c "'${QLM_ICONV}' -f UTF-8 -t CP932 '${source}' | sed 's/$/\\r/' > '${target}.new'"
    COMMAND ${CMAKE_COMMAND} -E rename ${target}.new ${target}
    DEPENDS ${source}
    COMMENT "Writing demo/${name} (Shift-JIS)"
    VERBATIM)
  list(APPEND qlm_windows_demo_files ${target})
endforeach()
add_custom_target(qlm_package_files ALL DEPENDS ${qlm_example} ${qlm_windows_demo_files})

install(TARGETS qlm RUNTIME DESTINATION .)
install(FILES ${qlm_doc} DESTINATION .)
install(FILES ${qlm_example} DESTINATION examples)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION .)
install(FILES ${qlm_windows_demo}/QLM.DEF ${qlm_windows_demo}/democnv.bat ${PROJECT_SOURCE_DIR}/demo/democnv.DAT
        DESTINATION demo)
install(FILES ${qlm_windows_demo}/demo.bat DESTINATION .)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/demo/logs ${PROJECT_SOURCE_DIR}/demo/up DESTINATION demo)

set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE CACHE BOOL "install without building all first")
set(CPACK_PACKAGE_NAME qlm)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME qlm-${PROJECT_VERSION}-win64)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
include(CPack)

# The package made and its contents checked, qlm.exe run from it.
add_test(NAME windows_package
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/windows/package_test.sh ${CMAKE_BINARY_DIR}
                 ${CMAKE_CROSSCOMPILING_EMULATOR})
set_tests_properties(windows_package PROPERTIES TIMEOUT 300)
# The demo scenarios run the demo as the package ships it.
add_dependencies(qlm_e2e_tests qlm_doc qlm_package_files)
