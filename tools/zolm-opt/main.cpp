// zolm-opt

#include "OptMain.h"

int main(int argc, char **argv) { return zolm::zolmOptMain(argc, argv); }
