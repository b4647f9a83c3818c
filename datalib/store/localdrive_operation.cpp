/*
 * Keeps, for each thread, what one store operation has learned of the disk, so that its later
 * steps need not ask again. Brackets and slot calls raise and lower a nesting depth, and the
 * return to zero closes the held descriptors and empties the lists. In between, lookups fill the
 * lists as they go, and the note functions drop what the operation's own changes made stale, so a
 * change has to be noted before the next lookup relies on it.
 */
#include "store/localdrive.h"

#include "store/copy_batch_policy.h"
#include "store/drive.h"
#include "store/fileops.h"
#include "store/localdrive_folder_watch.h"
#include "store/localdrive_internal.h"

#include <unistd.h>

using namespace LocalDriveInternal;

namespace {

// Enough for what a batch of copies (FM_BATCH_FILES) resolves of each of its files.
constexpr size_t kMaxKnownPaths = 8 * size_t(FM_BATCH_FILES);

// The three lists go together: devices and identities are keyed by descriptor number, which the
// system may give to another folder once it is closed.
void closeFolders()
{
    for (const auto &folder : t_operation.folders)
        ::close(folder.second);
    t_operation.folders.clear();
    t_operation.folderDevices.clear();
    t_operation.folderIdentities.clear();
}

} // namespace

namespace LocalDriveInternal {

thread_local tOperation t_operation;

void forgetOperation()
{
    closeFolders();
    for (const auto &folder : t_operation.searchFolders)
        ::close(folder.second);
    t_operation.searchFolders.clear();
    for (const quint64 token : t_operation.nameSearches)
        dropSearch(token);
    t_operation.nameSearches.clear();
    t_operation.caughtUp = false;
    t_operation.roots.clear();
    t_operation.contexts.clear();
    t_operation.chains.clear();
    t_operation.paths.clear();
    t_operation.noUnnamed.clear();
    t_operation.goneContext = nullptr;
}

// A failed look is remembered too, so a root found absent stays absent until the operation ends.
bool rootStatus(const QString &root, struct stat *info)
{
    for (const tKnownRoot &known : t_operation.roots) {
        if (known.root == root) {
            *info = known.info;
            return known.present;
        }
    }
    tKnownRoot known{root, false, {}};
    known.present = statPath(root, &known.info, true);
    t_operation.roots.push_back(known);
    *info = known.info;
    return known.present;
}

void catchUp()
{
    if (t_operation.caughtUp)
        return;
    FolderWatchCatchUp();
    t_operation.caughtUp = true;
}

bool operationRootOf(const tFmDrive *drive, QString *root)
{
    if (!drive || !drive->context)
        return false;
    const QString &text = *static_cast<const QString *>(drive->context);
    for (const tKnownContext &known : t_operation.contexts) {
        // The text is compared as well as the address, so a context whose root text changed is not
        // answered with the old root.
        if (known.context == drive->context && known.text == text) {
            *root = known.root;
            return true;
        }
    }
    if (!rootOf(drive, root))
        return false;
    t_operation.contexts.push_back(tKnownContext{drive->context, text, *root});
    return true;
}

// Folders count only by length: "/a/B" and "/A/b" both give 4 * 31 + 98 = 222. Equal keys do not
// prove equal paths, so callers compare the paths too.
uint anyCaseKey(const QString &path)
{
    uint key = uint(path.size());
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    for (int i = slash + 1; i < path.size(); ++i) {
        ushort unit = path.at(i).unicode();
        if (unit >= 'A' && unit <= 'Z')
            unit = ushort(unit + ('a' - 'A'));
        // The Kelvin sign folds to k and the long s to s.
        if (unit >= 0x80 || unit == 'k' || unit == 's')
            unit = 0x80;
        key = key * 31u + unit;
    }
    return key;
}

// The pointer leads into the entries, so it holds only until a path is next remembered or dropped.
const tResolved *knownPath(const tFmDrive *drive, const char *relative, bool asFolder)
{
    const tKnownPath *known =
        t_operation.paths.find(drive->context, relative, std::strlen(relative), asFolder);
    return known ? &known->resolved : nullptr;
}

void rememberKnown(const void *context, const std::string &relative, bool asFolder, const tResolved &resolved)
{
    // Dropped holes count toward the limit as well; clearing everything costs only new lookups.
    if (t_operation.paths.entries.size() >= kMaxKnownPaths)
        t_operation.paths.clear();
    t_operation.paths.add(tKnownPath{context, asFolder, relative,
                                     relativeHashOf(relative.data(), relative.size()), resolved,
                                     anyCaseKey(resolved.path)});
}

void rememberPath(const tFmDrive *drive, const char *relative, bool asFolder, const tResolved &resolved)
{
    rememberKnown(drive->context, relative, asFolder, resolved);
}

void noteChanged(const QString &path, bool namesChanged)
{
    if (namesChanged)
        t_operation.caughtUp = false;
    if (t_operation.paths.empty())
        return;
    t_operation.paths.dropAnyCase(anyCaseKey(path), [&path](const tKnownPath &known) {
        return known.resolved.path.compare(path, Qt::CaseInsensitive) == 0;
    });
}

void noteFoldersChanged(bool onlyMade)
{
    // Even a folder merely made clears the paths below, as one remembered as missing may now
    // exist.
    if (!onlyMade)
        closeFolders();
    t_operation.caughtUp = false;
    t_operation.chains.clear();
    t_operation.paths.clear();
}

} // namespace LocalDriveInternal

void LocalDriveBeginOperation(tFmDrive *)
{
    ++t_operation.depth;
}

void LocalDriveEndOperation(tFmDrive *)
{
    // An end without a begin is ignored, so the depth cannot go below zero.
    if (t_operation.depth > 0 && --t_operation.depth == 0)
        forgetOperation();
}
