// A library named as a GL driver is (NAME_dri.so), for the loader trace's
// tests: it only has to be loaded and unloaded.
extern "C" int zp_probe_driver() { return 1; }
