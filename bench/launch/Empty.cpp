// The baseline: a Windows program that does nothing.
int main() { return 0; }
