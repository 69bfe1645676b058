#include "tools/mrxdata/commands.h"

#include <new>

namespace {

void Usage(std::ostream& err) {
    err << "usage: mrxdata kdf MANIFEST OUTBASE   build OUTBASE.DIX and OUTBASE.KDF from a manifest\n"
           "       mrxdata list BASE              list the resources of BASE.DIX and BASE.KDF\n"
           "       mrxdata model DESCRIPTION OUT  build the object file OUT from a model description\n"
           "       mrxdata show OBJECTFILE        show what an object file holds\n"
           "       mrxdata da BASE NAME           show the DA effect NAME of BASE.DIX and BASE.KDF\n"
           "       mrxdata sound BASE NAME        show the sound NAME of BASE.DIX and BASE.KDF\n"
           "       mrxdata explosion BASE NAME    show the explosion type NAME of BASE.DIX and BASE.KDF\n";
}

int Dispatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() == 3 && args[0] == "kdf") return RunKdfCommand(args[1], args[2], out, err);
    if (args.size() == 2 && args[0] == "list") return RunListCommand(args[1], out, err);
    if (args.size() == 3 && args[0] == "model") return RunModelCommand(args[1], args[2], out, err);
    if (args.size() == 2 && args[0] == "show") return RunShowCommand(args[1], out, err);
    if (args.size() == 3 && args[0] == "da") return RunDACommand(args[1], args[2], out, err);
    if (args.size() == 3 && args[0] == "sound") return RunSoundCommand(args[1], args[2], out, err);
    if (args.size() == 3 && args[0] == "explosion") return RunExplosionCommand(args[1], args[2], out, err);
    Usage(err);
    return 2;
}

}  // namespace

int RunMrxdata(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        return Dispatch(args, out, err);
    } catch (const std::bad_alloc&) {
        // Nothing was renamed into place: every output is written under a temporary name first.
        err << "mrxdata: out of memory\n";
        return 1;
    }
}
