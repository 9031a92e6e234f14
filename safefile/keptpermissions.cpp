// Keeping the old file's owner, permissions, ACL and user attributes.
#include "keptpermissions.h"

#include "hooks.h"

#include <QList>

#include <cerrno>
#include <cstdint>
#include <optional>

#include <sys/xattr.h>
#include <unistd.h>

namespace SafeFile {

namespace {

// The access ACL as the kernel keeps it in an extended attribute: a
// version word, then one entry of tag, permissions and id for each user
// and group named (linux/posix_acl_xattr.h).
constexpr char AccessAcl[] = "system.posix_acl_access";
constexpr std::uint32_t AclVersion = 2;
constexpr std::uint16_t AclGroupObject = 0x04; // the owning group
constexpr std::uint16_t AclMask = 0x10;        // the most any named user or group, or the owning group, gets
constexpr qsizetype AclHeaderSize = 4;
constexpr qsizetype AclEntrySize = 8;
constexpr qsizetype AclPermissionOffset = 2;

std::uint16_t readWord(const QByteArray &bytes, qsizetype at)
{
    return std::uint16_t(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8);
}

// Whether `acl` is an ACL of the layout above (little-endian, as the
// kernel gives it on every machine).
bool readable(const QByteArray &acl)
{
    return acl.size() >= AclHeaderSize && (acl.size() - AclHeaderSize) % AclEntrySize == 0
        && std::uint32_t(readWord(acl, 0)) + (std::uint32_t(readWord(acl, 2)) << 16) == AclVersion;
}

// The rights of the entry tagged `tag`, or -1 when there is none.
int entryRights(const QByteArray &acl, std::uint16_t tag)
{
    for (qsizetype at = AclHeaderSize; at + AclEntrySize <= acl.size(); at += AclEntrySize) {
        if (readWord(acl, at) == tag)
            return readWord(acl, at + AclPermissionOffset) & 07;
    }
    return -1;
}

// The rights the owning group really has under `acl`: its own entry's,
// within the mask. None when the ACL cannot be read.
mode_t owningGroupRights(const QByteArray &acl)
{
    if (!readable(acl))
        return 0;
    const int group = entryRights(acl, AclGroupObject);
    const int mask = entryRights(acl, AclMask);
    return mode_t(group < 0 ? 0 : mask < 0 ? group : group & mask);
}

// `acl` with no rights for the owning group, for a file in another group.
QByteArray withoutOwningGroup(QByteArray acl)
{
    for (qsizetype at = AclHeaderSize; at + AclEntrySize <= acl.size(); at += AclEntrySize) {
        if (readWord(acl, at) == AclGroupObject) {
            acl[at + AclPermissionOffset] = 0;
            acl[at + AclPermissionOffset + 1] = 0;
        }
    }
    return acl;
}

// The value of the attribute `name` of `path`, or nothing when it has none.
std::optional<QByteArray> attribute(const QByteArray &path, const char *name)
{
    for (;;) {
        const ssize_t size = ::getxattr(path.constData(), name, nullptr, 0);
        if (size < 0)
            return std::nullopt;
        QByteArray value(size, '\0');
        const ssize_t got = ::getxattr(path.constData(), name, value.data(), std::size_t(value.size()));
        if (got >= 0) {
            value.truncate(got);
            return value;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
}

// The names of the user.* attributes of `path`.
QList<QByteArray> userAttributes(const QByteArray &path)
{
    QByteArray names;
    for (;;) {
        const ssize_t size = ::listxattr(path.constData(), nullptr, 0);
        if (size <= 0)
            return {};
        names.resize(size);
        const ssize_t got = ::listxattr(path.constData(), names.data(), std::size_t(names.size()));
        if (got >= 0) {
            names.truncate(got);
            break;
        }
        if (errno != ERANGE)
            return {};
    }
    QList<QByteArray> user;
    for (const QByteArray &name : names.split('\0')) {
        if (name.startsWith("user."))
            user.append(name);
    }
    return user;
}

// Gives the new file an attribute, where it takes one.
void setAttribute(int fd, const char *name, const QByteArray &value)
{
    if (Hooks::attributesAllowed())
        ::fsetxattr(fd, name, value.constData(), std::size_t(value.size()), 0);
}

} // namespace

void keepPermissions(int fd, const QByteArray &target, const struct stat &existing)
{
    // The owner only root may give; the group anyone who belongs to it
    if (::geteuid() == 0) {
        [[maybe_unused]] const int owned = ::fchown(fd, existing.st_uid, existing.st_gid);
    } else {
        [[maybe_unused]] const int grouped = ::fchown(fd, uid_t(-1), existing.st_gid);
    }
    struct stat made {};
    const bool groupKept = ::fstat(fd, &made) == 0 && made.st_gid == existing.st_gid;

    // The permission bits first, as they stand without the ACL: with one, the
    // group bits hold its mask, not what the owning group may do
    const std::optional<QByteArray> acl = attribute(target, AccessAcl);
    mode_t mode = existing.st_mode & 0777;
    if (acl)
        mode = (mode & ~mode_t(070)) | owningGroupRights(*acl) << 3;
    if (!groupKept)
        mode &= ~mode_t(070);
    ::fchmod(fd, mode);

    // Then the ACL, which sets the group bits to its mask again; an ACL the
    // new file inherited from its folder goes when the old file had none
    if (acl)
        setAttribute(fd, AccessAcl, groupKept ? *acl : withoutOwningGroup(*acl));
    else
        ::fremovexattr(fd, AccessAcl);

    for (const QByteArray &name : userAttributes(target)) {
        if (const std::optional<QByteArray> value = attribute(target, name.constData()))
            setAttribute(fd, name.constData(), *value);
    }
}

} // namespace SafeFile
