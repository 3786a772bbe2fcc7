// A program that only ends, with status 3: what the process tests of the Win32 backend launch.
int main() { return 3; }
