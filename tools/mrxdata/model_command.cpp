/*
 * Turns a model description into an object file: it parses the text, writes the model to a
 * temporary file and lets that replace the old one only when it reads back. A summary goes to os,
 * a failure to err with exit code 1.
 */
#include "tools/mrxdata/commands.h"
#include "tools/mrxdata/model_desc.h"
#include "tools/mrxdata/reader_checks.h"
#include "tools/writers/file_out.h"

int RunModelCommand(const std::string& description, const std::string& out, std::ostream& os,
                    std::ostream& err) {
    ModelDescription d;
    std::string error;
    if (!ReadModelDescription(description, &d, &error)) {
        err << "mrxdata model: " << error << "\n";
        return 1;
    }
    // The game reads the file back before it replaces the old one.
    auto readBack = [&description](const std::string& temp, std::string* why) {
        if (ReadObjectFileAt(temp, why)) return true;
        *why = description + ": " + *why;
        return false;
    };
    if (!WriteFileReplacing(out, WriteOx(d.model), &error, readBack)) {
        err << "mrxdata model: " << error << "\n";
        return 1;
    }
    // Meshes are kept by frame, so they are summed here; dock markers count too, being stored as
    // meshes.
    size_t meshes = 0;
    for (const OxFrame& f : d.model.frames)
        meshes += f.meshes.size();
    os << "wrote " << out << ": " << d.model.textures.size() << " textures, " << d.model.frames.size()
       << " frames, " << meshes << " meshes, " << d.model.sets.size() << " animation sets\n";
    return 0;
}
