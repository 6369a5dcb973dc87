// The kernel keeps process-wide tables (STEP schemas, message registries) that it never
// frees; leak checking in sanitizer builds ignores what its libraries allocate.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libTKernel.so\nleak:libTKSTEP\nleak:libTKXSBase.so\nleak:libTKShHealing.so\n";
}
