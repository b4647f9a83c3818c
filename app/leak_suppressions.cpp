// The sanitizer build's leak checker, told about memory that system libraries keep for the whole
// process on purpose: fontconfig's cache of the fonts that text layout used, the D-Bus library's
// connection data, and the screen that Qt's offscreen platform never gives back. Linked into the
// program and every test executable of that build, so a leak report always means our own code.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n"
           "leak:libqoffscreen.so\n";
}
