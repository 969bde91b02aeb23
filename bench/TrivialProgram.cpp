// The baseline of the start-up benchmark: a program that does nothing, built and linked
// like the client (C++ runtime included), so that the cost of exec itself can be told from
// the client's own start-up.
int main() {
    return 0;
}
