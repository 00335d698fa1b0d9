# Common settings for Kelpmill's own targets.
#
# kelpmill_library(NAME DIR [CHARSET cs] [LINKS ...] [EXCLUDE file.cpp ...]) makes a
# static library of every .cpp in DIR (non-recursive), so adding a class means
# adding its files.
# CHARSET is the code page the folder's string literals reach the program in:
# the framework speaks Shift-JIS (CP932), the interface GBK (CP936).

set(KELPMILL_WARNINGS -Wall -Wextra -Werror)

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
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

function(kelpmill_charset target charset)
  if(charset)
    target_compile_options(${target} PRIVATE -finput-charset=UTF-8 -fexec-charset=${charset})
  endif()
endfunction()

function(kelpmill_library name dir)
  cmake_parse_arguments(ARG "" "CHARSET" "LINKS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  foreach(excluded ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "/${excluded}$")
  endforeach()
  if(NOT sources)
    # A folder whose classes are all inline still takes part in the link graph.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    if(ARG_LINKS)
      target_link_libraries(${name} INTERFACE ${ARG_LINKS})
    endif()
    return()
  endif()
  add_library(${name} STATIC ${sources})
  kelpmill_settings(${name})
  kelpmill_charset(${name} "${ARG_CHARSET}")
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
