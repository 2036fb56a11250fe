// The reference of the launch benchmark: a Windows program that does nothing
// but mark the moment its main function is reached.
#include "Stamp.h"

int main() { stampAndExit(); }
