/* The floor for a program's start and end: nothing but the C run time's. */
int main(void) { return 0; }
