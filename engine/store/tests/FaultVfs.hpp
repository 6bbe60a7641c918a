// A file-system layer for SQLite that fails writes and syncs on request, over the system's own layer: the store's
// tests use it to check that a failing disk leaves the last completed write intact and reports the failure.
#pragma once

#include <sqlite3.h>

#include <cstring>

namespace varlune::store::testing {

class FaultVfs {
 public:
  static constexpr const char* kName = "varlune-fault";

  // Registers the layer once (not as the default); later calls return the same one.
  static FaultVfs& instance() {
    static FaultVfs vfs;
    return vfs;
  }
  // From now on, every write and sync fails with the given code until disarmed.
  void failWrites(int code = SQLITE_FULL) {
    failure_ = code;
    allowed_ = 0;
  }
  // Lets the next `allowed` writes and syncs through, then fails every one after them.
  void failWritesAfter(int allowed, int code = SQLITE_FULL) {
    failure_ = code;
    allowed_ = allowed;
  }
  void disarm() { failure_ = SQLITE_OK; }
  int failures() const { return failures_; }

 private:
  struct File {
    sqlite3_file base;
    sqlite3_file* real;
  };

  FaultVfs() {
    root_ = sqlite3_vfs_find(nullptr);
    std::memcpy(&vfs_, root_, sizeof vfs_);
    vfs_.zName = kName;
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + root_->szOsFile;
    vfs_.pNext = nullptr;
    vfs_.xOpen = &FaultVfs::open;
    methods_ = sqlite3_io_methods{};
    sqlite3_vfs_register(&vfs_, 0);
  }

  static File* as(sqlite3_file* file) { return reinterpret_cast<File*>(file); }
  static sqlite3_file* real(sqlite3_file* file) { return as(file)->real; }
  bool failing() {
    if (failure_ == SQLITE_OK) return false;
    if (allowed_ > 0) {
      --allowed_;
      return false;
    }
    ++failures_;
    return true;
  }

  static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    FaultVfs& self = instance();
    File* f = as(file);
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    const int code = self.root_->xOpen(self.root_, name, f->real, flags, outFlags);
    if (f->real->pMethods == nullptr) {
      f->base.pMethods = nullptr;
      return code;
    }
    if (self.methods_.iVersion == 0) self.wrap(f->real->pMethods);
    f->base.pMethods = &self.methods_;
    return code;
  }

  void wrap(const sqlite3_io_methods* inner) {
    methods_ = *inner;
    methods_.iVersion = 3;
    methods_.xClose = [](sqlite3_file* f) {
      const int code = real(f)->pMethods->xClose(real(f));
      f->pMethods = nullptr;
      return code;
    };
    // Files of different kinds may carry different methods underneath: each call goes to the file's own.
    methods_.xRead = [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
      return real(f)->pMethods->xRead(real(f), data, amount, offset);
    };
    methods_.xWrite = [](sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
      if (instance().failing()) return instance().failure_;
      return real(f)->pMethods->xWrite(real(f), data, amount, offset);
    };
    methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); };
    methods_.xSync = [](sqlite3_file* f, int flags) {
      if (instance().failing()) return SQLITE_IOERR_FSYNC;
      return real(f)->pMethods->xSync(real(f), flags);
    };
    methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); };
    methods_.xLock = [](sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); };
    methods_.xUnlock = [](sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); };
    methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) {
      return real(f)->pMethods->xCheckReservedLock(real(f), out);
    };
    methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) {
      return real(f)->pMethods->xFileControl(real(f), op, arg);
    };
    methods_.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
    methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
      return real(f)->pMethods->xDeviceCharacteristics(real(f));
    };
    methods_.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
      return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
    };
    methods_.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
      return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
    };
    methods_.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
    methods_.xShmUnmap = [](sqlite3_file* f, int remove) { return real(f)->pMethods->xShmUnmap(real(f), remove); };
    methods_.xFetch = [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
      return real(f)->pMethods->xFetch(real(f), offset, amount, out);
    };
    methods_.xUnfetch = [](sqlite3_file* f, sqlite3_int64 offset, void* page) {
      return real(f)->pMethods->xUnfetch(real(f), offset, page);
    };
  }

  sqlite3_vfs* root_ = nullptr;
  sqlite3_vfs vfs_{};
  sqlite3_io_methods methods_{};
  int failure_ = SQLITE_OK;
  int failures_ = 0;
  int allowed_ = 0;
};

}  // namespace varlune::store::testing
