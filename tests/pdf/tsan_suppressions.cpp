// ThreadSanitizer sees into the program's code only: the font and layout
// libraries that the PDF renderer calls are not built for it, so what they
// share between the threads they start themselves (fontconfig's cache,
// mapped by pango's FcInit thread; glib's slices) shows as races that their
// own locks and joins, invisible to it, rule out.  A build without
// ThreadSanitizer never calls this.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libglib-2.0.so\n"
           "race:libfontconfig.so\n"
           "race:libpango-1.0.so\n"
           "race:libpangoft2-1.0.so\n"
           "race:libcairo.so\n"
           "race:libharfbuzz.so\n"
           "race:libfreetype.so\n";
}
