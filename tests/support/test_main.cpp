/*
 * Hands the command line to the registry and returns its exit code.
 */
namespace TestRegistry {
int run(int argc, char **argv);
}

int main(int argc, char **argv)
{
    return TestRegistry::run(argc, argv);
}
