// The proof command's entry point, kept apart from allegro.h (which would
// rename main).
int ProofMain(int argc, char **argv);

int main(int argc, char **argv) { return ProofMain(argc, argv); }
