// The autopilot command's entry point, kept apart from allegro.h (which would
// rename main).
int AutopilotMain(int argc, char **argv);

int main(int argc, char **argv) { return AutopilotMain(argc, argv); }
