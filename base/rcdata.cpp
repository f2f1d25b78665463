#include "base/base.h"

namespace {

// Installed by whoever chose the book; it must outlive every lookup.
const RcDataSource* installedSource = nullptr;

}  // namespace

void SetRcDataSource(const RcDataSource* source) { installedSource = source; }
const RcDataSource* GetRcDataSource() { return installedSource; }
