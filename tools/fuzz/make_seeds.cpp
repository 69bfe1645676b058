// Writes the seed inputs of the archive's fuzzing target into a folder: archives made by the
// project's writers, good ones and ones with the faults the readers must refuse.
#include <cstdio>
#include <string>

#include "objects/resource.h"
#include "tests/objects/test_kind.h"
#include "tools/fuzz/fuzz_support.h"
#include "tools/writers/definition_writer.h"
#include "tools/writers/file_out.h"
#include "tools/writers/kdf_writer.h"

namespace {

ByteWriter Menu(uint32_t buttonId) {
    MenuFields m;
    m.flags = 0x1000011;
    m.buttonId = buttonId;
    m.buildTime = 1.5f;
    m.caption = "Build";
    m.cost[2] = 10;
    ByteWriter w;
    WriteMenuPart(w, m);
    return w;
}

std::vector<KdfWriter> Archives() {
    std::vector<KdfWriter> out;
    KdfWriter basic;
    basic.Add(1, KIND_DA, "DASysLBolt", "bolt", TestFields(1, 2, {3}, 7));
    basic.Add(2, KIND_BITMAP, "Picture", "", TestFields(2));
    basic.Add(3, KIND_DA, "Item", "", TestFields(3, 3, {1, 3}));
    basic.Add(4, KIND_EXPLOSION, "Hut", "", Menu(5));
    basic.Add(5, KIND_BUTTON, "HutButton", "");
    basic.Add(6, KIND_SOUND, "NoClass", "");
    out.push_back(basic);

    KdfWriter odd;
    uint32_t at = odd.Add(7, KIND_DA, "First", "", TestFields(7, 7, {7}));
    odd.Add(7, KIND_DA, "Second", "", TestFields(8, 2, {2}));
    odd.Add(2, KIND_BITMAP, "Wrong", "", TestFields(9));
    odd.AddEntry("  +9", at);
    odd.AddEntry("2048", at);
    odd.AddEntry("00000000000000000001", at);
    odd.AddEntry("10", 100000);
    odd.Add(11, 11, "Eleven", "");
    odd.Add(12, KIND_EXPLOSION, "Menu", "", Menu(2));
    out.push_back(odd);

    KdfWriter chain;
    for (int32_t id = 1; id <= 20; ++id)
        chain.Add(id, KIND_DA, "Link" + std::to_string(id), "", TestFields(id, id % 20 + 1, {id}));
    out.push_back(chain);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds FOLDER\n");
        return 2;
    }
    int n = 0;
    for (const KdfWriter& w : Archives()) {
        std::string index = w.IndexBytes(), data = w.DataBytes();
        // Each archive whole, and cut short in its index and in its data.
        for (const std::string& input :
             {PackInput(index, data), PackInput(index.substr(0, index.size() - 5), data),
              PackInput(index, data.substr(0, data.size() - 3))}) {
            std::string path = std::string(argv[1]) + "/seed" + std::to_string(n++);
            std::string error;
            if (!WriteFileReplacing(path, input, &error)) {
                std::fprintf(stderr, "make_fuzz_seeds: %s\n", error.c_str());
                return 1;
            }
        }
    }
    return 0;
}
