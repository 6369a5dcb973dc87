# The short fuzz run of the test suite: the fuzz target driven by replay_main.cpp (random
# mutations of small seed drawings for FUZZ_SECONDS, default 60) under the sanitizers of the
# test build. Long coverage-guided runs use the libFuzzer build of fuzz/CMakeLists.txt.
add_executable(tessaro_dxf_read_fuzz_replay ${PROJECT_SOURCE_DIR}/fuzz/dxf_read_fuzzer.cpp
                                            ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
target_compile_options(tessaro_dxf_read_fuzz_replay PRIVATE ${TESSARO_WARNINGS})
target_link_libraries(tessaro_dxf_read_fuzz_replay PRIVATE tessaro_dxf)
add_test(NAME dxf_read_fuzz_smoke
         COMMAND tessaro_dxf_read_fuzz_replay ${PROJECT_SOURCE_DIR}/../shared/fixtures/dxf)
set_tests_properties(dxf_read_fuzz_smoke PROPERTIES TIMEOUT 300 LABELS fuzz)
