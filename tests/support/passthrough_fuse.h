/* The pass-through part the tests' small FUSE file systems share: every
 * call is answered from one source folder, as the kernel asked it. Each
 * file system fills its operations with passthrough_operations(), puts its
 * own calls over the ones it changes, and starts in passthrough_main(). */

#ifndef SWEEP_TESTS_PASSTHROUGH_FUSE_H
#define SWEEP_TESTS_PASSTHROUGH_FUSE_H

#define FUSE_USE_VERSION 31

#include <fuse.h>

#include <limits.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>

/* The source folder, resolved by passthrough_main(). */
extern char passthrough_source[PATH_MAX];

/* The path below the source folder; the FUSE path always starts with "/". */
const char* passthrough_real(const char* path, char* out);
/* 0, or the failure of the call that just returned CODE as -errno. */
int passthrough_result(int code);

int passthrough_getattr(const char* path, struct stat* st, struct fuse_file_info* fi);
int passthrough_open(const char* path, struct fuse_file_info* fi);
int passthrough_read(const char* path, char* buf, size_t size, off_t offset, struct fuse_file_info* fi);
int passthrough_symlink(const char* target, const char* path);
int passthrough_chmod(const char* path, mode_t mode, struct fuse_file_info* fi);
int passthrough_chown(const char* path, uid_t uid, gid_t gid, struct fuse_file_info* fi);
int passthrough_fsync(const char* path, int datasync, struct fuse_file_info* fi);

/* Getattr, readlink, readdir, mkdir, unlink, rmdir, rename, truncate,
 * utimens, open, create, read, write, statfs and release; nothing else. */
void passthrough_operations(struct fuse_operations* operations);

/* Runs "PROGRAM SOURCE MOUNTPOINT" in the foreground, mounted with
 * fsname and subtype NAME, single-threaded if asked; 2 on a bad call. */
int passthrough_main(int argc, char** argv, const char* name, int single_threaded,
                     const struct fuse_operations* operations);

#endif
