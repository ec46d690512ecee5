// A bare pugixml parse of a file, every attribute value visited: the reference that the program's
// loader is measured against (packet_bench.sh). No Qt, so its peak memory is the parser's own.
#include <pugixml.hpp>

#include <cstdio>
#include <cstring>

namespace {

unsigned long long touchAttributes(const pugi::xml_node &node)
{
    unsigned long long touched = 0;
    for (const pugi::xml_attribute &attribute : node.attributes())
        touched += std::strlen(attribute.value());
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        touched += touchAttributes(child);
    return touched;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: nxbench-pugixml FILE\n");
        return 2;
    }
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_file(argv[1]);
    if (!result) {
        std::fprintf(stderr, "%s: %s at %lld\n", argv[1], result.description(),
                     static_cast<long long>(result.offset));
        return 1;
    }
    std::printf("%llu attribute characters\n", touchAttributes(document));
    return 0;
}
