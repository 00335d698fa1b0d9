# The Windows package: Kelpmill-<version>-win32.zip in the build folder, made
# with every build so it cannot fall behind the programs (cmake/PackageWin32.cmake).
if(WIN32 AND TARGET Kelpmill AND TARGET kelpmill-cli)
  set(KELPMILL_PACKAGE ${CMAKE_BINARY_DIR}/Kelpmill-${PROJECT_VERSION}-win32.zip)
  add_custom_command(OUTPUT ${KELPMILL_PACKAGE}
    COMMAND ${CMAKE_COMMAND} -DVERSION=${PROJECT_VERSION} -DWINDOW=$<TARGET_FILE:Kelpmill>
      -DCLI=$<TARGET_FILE:kelpmill-cli> -DREADME=${PROJECT_SOURCE_DIR}/docs/README-Windows.txt
      -DOUTPUT=${KELPMILL_PACKAGE} -P ${PROJECT_SOURCE_DIR}/cmake/PackageWin32.cmake
    DEPENDS Kelpmill kelpmill-cli ${PROJECT_SOURCE_DIR}/docs/README-Windows.txt
      ${PROJECT_SOURCE_DIR}/cmake/PackageWin32.cmake
    COMMENT "Packaging Kelpmill-${PROJECT_VERSION}-win32.zip"
    VERBATIM)
  add_custom_target(kelpmill-package ALL DEPENDS ${KELPMILL_PACKAGE})
endif()
