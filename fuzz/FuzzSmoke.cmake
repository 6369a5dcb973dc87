# Registers the short fuzz run of the DXF reader as a test (see smoke.sh).
add_test(NAME dxf_read_fuzz_smoke
         COMMAND bash ${PROJECT_SOURCE_DIR}/fuzz/smoke.sh ${PROJECT_SOURCE_DIR}
                 ${PROJECT_BINARY_DIR}/fuzz-smoke)
set_tests_properties(dxf_read_fuzz_smoke PROPERTIES TIMEOUT 900 LABELS fuzz)
