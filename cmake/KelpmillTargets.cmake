# Common settings for Kelpmill's own targets.
#
# kelpmill_library(NAME [DIR dir] [FILES class...] [LINKS ...] [EXCLUDE file.cpp ...])
# makes a static library of the classes it names: FILES names classes by their
# path from the repository root without extension (folder/XClass: its .h and
# its .cpp where there is one); DIR takes every .h and .cpp in a folder of the
# calling CMakeLists.txt (non-recursive) that an earlier library has not
# already taken, so adding a class to a folder means adding its files. EXCLUDE
# leaves out files an executable builds itself.
#
# A library sees only its own headers and those of the libraries it links:
# each library's headers are linked into an include folder of its own under
# the build tree, keeping their path from the repository root, so the code
# includes "tonefile/XString.h" wherever the header lives, and a header of a
# higher layer is simply not found.
#
# Each folder's string literals reach the program in that folder's code page,
# whichever library its files are in: the framework speaks Shift-JIS (CP932),
# the interface GBK (CP936); the other folders hold only ASCII literals.

set(KELPMILL_WARNINGS -Wall -Wextra -Werror)

set(KELPMILL_CHARSET_framework CP932)
set(KELPMILL_CHARSET_framework/win CP932)
set(KELPMILL_CHARSET_imaging/win CP932)
set(KELPMILL_CHARSET_tonefile/win CP932)
set(KELPMILL_CHARSET_app CP936)
set(KELPMILL_CHARSET_app/win CP936)

if(WIN32)
  # SSE2 arithmetic makes floating-point results match the native build.
  set(KELPMILL_ARCH_FLAGS -msse2 -mfpmath=sse)
  set(KELPMILL_LINK_FLAGS -static -static-libgcc -static-libstdc++ -Wl,--large-address-aware)
else()
  set(KELPMILL_ARCH_FLAGS)
  set(KELPMILL_LINK_FLAGS)
endif()

if(KELPMILL_SANITIZE)
  set(KELPMILL_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
else()
  set(KELPMILL_SAN_FLAGS)
endif()

function(kelpmill_settings target)
  target_compile_options(${target} PRIVATE ${KELPMILL_WARNINGS} ${KELPMILL_ARCH_FLAGS} ${KELPMILL_SAN_FLAGS})
  target_link_options(${target} PRIVATE ${KELPMILL_LINK_FLAGS} ${KELPMILL_SAN_FLAGS})
endfunction()

function(kelpmill_charset target charset)
  if(charset)
    target_compile_options(${target} PRIVATE -finput-charset=UTF-8 -fexec-charset=${charset})
  endif()
endfunction()

# Gives each source the code page of its folder.
function(kelpmill_folder_charsets sources)
  foreach(source ${sources})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    get_filename_component(folder ${relative} DIRECTORY)
    set(charset "${KELPMILL_CHARSET_${folder}}")
    if(charset)
      set_source_files_properties(${source} PROPERTIES
        COMPILE_OPTIONS "-finput-charset=UTF-8;-fexec-charset=${charset}")
    endif()
  endforeach()
endfunction()

# Links the headers of a library into its own include folder, which is the one
# include folder it gives to whoever links it.
function(kelpmill_include_folder name headers)
  set(folder ${CMAKE_BINARY_DIR}/include/${name})
  file(REMOVE_RECURSE ${folder})
  foreach(header ${headers})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${header})
    get_filename_component(parent ${folder}/${relative} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${header} ${folder}/${relative} SYMBOLIC)
  endforeach()
  file(MAKE_DIRECTORY ${folder})
  set(KELPMILL_INCLUDE_FOLDER ${folder} PARENT_SCOPE)
endfunction()

function(kelpmill_library name)
  cmake_parse_arguments(ARG "" "DIR" "FILES;LINKS;EXCLUDE" ${ARGN})
  set(files)
  foreach(class ${ARG_FILES})
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${class}.h)
      message(FATAL_ERROR "${name}: there is no ${class}.h")
    endif()
    foreach(extension h cpp)
      if(EXISTS ${PROJECT_SOURCE_DIR}/${class}.${extension})
        list(APPEND files ${PROJECT_SOURCE_DIR}/${class}.${extension})
      endif()
    endforeach()
  endforeach()
  if(DEFINED ARG_DIR)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.h
                                      ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.cpp)
    foreach(excluded ${ARG_EXCLUDE})
      list(FILTER found EXCLUDE REGEX "/${excluded}$")
    endforeach()
    get_property(taken GLOBAL PROPERTY KELPMILL_TAKEN_FILES)
    foreach(file ${found})
      get_filename_component(file ${file} ABSOLUTE)
      if(NOT file IN_LIST taken)
        list(APPEND files ${file})
      endif()
    endforeach()
  endif()
  set_property(GLOBAL APPEND PROPERTY KELPMILL_TAKEN_FILES ${files})
  set(headers ${files})
  list(FILTER headers INCLUDE REGEX "\\.h$")
  set(sources ${files})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  kelpmill_include_folder(${name} "${headers}")

  if(NOT sources)
    # A library whose classes are all inline still takes part in the link graph.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${KELPMILL_INCLUDE_FOLDER})
    if(ARG_LINKS)
      target_link_libraries(${name} INTERFACE ${ARG_LINKS})
    endif()
    return()
  endif()
  add_library(${name} STATIC ${sources})
  kelpmill_settings(${name})
  kelpmill_folder_charsets("${sources}")
  target_include_directories(${name} PUBLIC ${KELPMILL_INCLUDE_FOLDER})
  if(ARG_LINKS)
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  endif()
  target_link_options(${name} INTERFACE ${KELPMILL_SAN_FLAGS})
endfunction()

function(kelpmill_executable name)
  cmake_parse_arguments(ARG "GUI" "CHARSET" "SOURCES;LINKS" ${ARGN})
  if(ARG_GUI)
    add_executable(${name} WIN32 ${ARG_SOURCES})
  else()
    add_executable(${name} ${ARG_SOURCES})
  endif()
  kelpmill_settings(${name})
  kelpmill_charset(${name} "${ARG_CHARSET}")
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
endfunction()
