// The process entry of OrsenTest. The program's own entry point takes over once
// the start-up sequence exists; until then the executable only proves the build.
int main() {
    return 0;
}
