// A loadable module without the extension entry point.
extern "C" __attribute__((visibility("default"))) int somethingElse() { return 7; }
