// Widgets that lay out text make fontconfig keep a cache for the whole process; the leak checker
// of the sanitizer build is told about it here so that it reports only this program's leaks.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
