// Linked with every object file of one layer and the libraries of the layers below it: that the
// program links at all is the check. Running it only confirms it was built.
int main() {
    return 0;
}
