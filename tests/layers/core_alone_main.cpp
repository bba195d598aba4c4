// Links every object of the core module and nothing else of ours: core calls nothing above it, so a call
// that reaches up (a function declared in core and defined in the store, the content reader, a service or
// the game) leaves a symbol undefined here and the build fails. The program itself does nothing.
int main() {
    return 0;
}
