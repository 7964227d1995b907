// main() of a test group: `GROUP TEST [Qt Test options]` runs the test TEST (named after its file)
// as if its own executable were started, so ctest keeps one entry per test and Qt Test's options,
// output and exit code are those of the test alone.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace tessivane::test_group {

using Entry = int (*)(int argc, char *argv[]);

namespace {

std::map<std::string, Entry> &entries()
{
    static std::map<std::string, Entry> map;
    return map;
}

std::string stem(const char *path)
{
    std::string name(path);
    if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (const auto dot = name.find('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

} // namespace

bool registerEntry(const char *file, Entry entry)
{
    const auto [it, added] = entries().emplace(stem(file), entry);
    if (!added) {
        std::fprintf(stderr, "test group: two tests are named %s\n", it->first.c_str());
        std::abort();
    }
    return true;
}

} // namespace tessivane::test_group

int main(int argc, char *argv[])
{
    using namespace tessivane::test_group;
    const auto found = argc > 1 ? entries().find(argv[1]) : entries().end();
    if (found == entries().end()) {
        std::fprintf(stderr, "usage: %s TEST [Qt Test options]\ntests:", argc ? argv[0] : "group");
        for (const auto &[name, entry] : entries())
            std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    // The test sees the program name its own executable had (Qt takes the application name, and
    // with it the settings and data folders, from it).
    std::string self = argv[0];
    const auto slash = self.find_last_of('/');
    self = (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + found->first;
    std::vector<char *> args{self.data()};
    for (int i = 2; i < argc; ++i)
        args.push_back(argv[i]);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    return found->second(count, args.data());
}
