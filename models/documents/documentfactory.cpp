/*
 * Turns a document type number into a newly allocated tree item of the class that handles it,
 * handing on the section and file id. A maker installed through setDocumentMaker replaces this
 * built-in choice completely for later calls.
 */
#include "tree/documentfactory.h"

#include "documents/chplanfile.h"
#include "documents/lmplanfile.h"
#include "documents/lnbfile.h"
#include "documents/satfile.h"
#include "tree/plainfile.h"
#include "documents/resultfiles.h"
#include "tree/section.h"

namespace Ostrel {
namespace Models {

namespace {
// Null selects the built-in switch.
tDocumentMaker g_maker = nullptr;
} // namespace

void setDocumentMaker(tDocumentMaker maker)
{
    g_maker = maker;
}

File *createDocumentItem(Section *section, int type, uint32_t fileIdx)
{
    // The maker's answer goes back as it is, even null; there is no fall back to the switch.
    if (g_maker)
        return g_maker(section, type, fileIdx);
    switch (type) {
    case ChannelPlanType:
        return new ChPlanFile(section, fileIdx);
    case SatelliteTableType:
        return new SatFile(section, fileIdx);
    case SatelliteLnbType:
        return new LnbFile(section, fileIdx);
    case LimitPlanType:
        return new LmPlanFile(section, fileIdx);
    case ChannelLogType:
        return new ChLogFile(section, fileIdx);
    case SnapshotType:
        return new SnapFile(section, fileIdx);
    case RfStatisticType:
        return new RfStatFile(section, fileIdx);
    case IptvStatisticType:
        return new IpStatFile(section, fileIdx);
    case TransportStreamType:
        return new TsFile(section, fileIdx);
    case MpegAnalysisType:
        return new MpegAnFile(section, fileIdx);
    // PlainFile serves several types, so unlike the classes above it is told which one.
    default:
        return new PlainFile(section, type, fileIdx);
    }
}

} // namespace Models
} // namespace Ostrel
