# Shared build helpers.

set(TELMORA_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# telmora_library(<target> SOURCES ... [LIBS ...])
# One static library per folder; include paths are rooted at the source tree
# so that headers are included as "platform/db/FbDatabase.h".
function(telmora_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  target_compile_options(${target} PRIVATE ${TELMORA_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_LIBS})
endfunction()

# telmora_program(<target> SOURCES ... [LIBS ...])
function(telmora_program target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  target_compile_options(${target} PRIVATE ${TELMORA_WARNINGS})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
endfunction()

# telmora_test(<name> SOURCES ... [LIBS ...] [LABELS ...])
# A QtTest executable run by CTest offscreen, French locale pinned, each test in
# its own temporary folder (tests make their own ORV_ROOT below it).
function(telmora_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE ${TELMORA_WARNINGS})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    LABELS "${ARG_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;LANG=fr_FR.UTF-8;TELMORA_SOURCE_DIR=${PROJECT_SOURCE_DIR};TELMORA_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()
