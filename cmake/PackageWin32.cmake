# Run as a script (cmake -P) by the win32 build: puts the window program,
# kelpmill-cli and the readme for Windows users into
# Kelpmill-<version>-win32.zip, under a folder of the same name.
# Expects VERSION, WINDOW, CLI, README and OUTPUT (the zip's path).
get_filename_component(folder "${OUTPUT}" DIRECTORY)
get_filename_component(name "${OUTPUT}" NAME_WLE)
set(stage "${folder}/package/${name}")
file(REMOVE_RECURSE "${folder}/package")
file(MAKE_DIRECTORY "${stage}")
file(COPY "${WINDOW}" "${CLI}" DESTINATION "${stage}")
# The readme with the version in it and Windows line ends.
file(READ "${README}" text)
string(REPLACE "@KELPMILL_VERSION@" "${VERSION}" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${stage}/README.txt" "${text}")
file(REMOVE "${OUTPUT}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${OUTPUT}" --format=zip "${name}"
                WORKING_DIRECTORY "${folder}/package" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "could not write ${OUTPUT}")
endif()
