# vonel_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# Builds one GoogleTest program and registers each of its cases with CTest.
# Tests labelled "db" need the project's PostgreSQL cluster (scripts/test.sh starts it).
# The programs named in VONEL_TSAN_TESTS are labelled "tsan": the ThreadSanitizer pass
# of scripts/test.sh builds and runs those (their threads are the link's, the pool's and
# the terminal machines').
set(VONEL_TSAN_TESTS platform_tests link_tests link_socket_tests db_pool_tests
    terminal_machine_tests terminal_action_tests terminal_admission_tests)
function(vonel_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} vonel_warnings GTest::gtest GTest::gmock
                                        GTest::gtest_main)
  set(props TIMEOUT 300)
  if(name IN_LIST VONEL_TSAN_TESTS)
    list(APPEND ARG_LABELS tsan)
  endif()
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()
