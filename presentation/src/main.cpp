// Quorvue: the presentation server and application manager.
int main() { return 0; }
