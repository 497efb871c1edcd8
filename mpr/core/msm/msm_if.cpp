/*
 * Creates the state lock with the base object and deletes it after the derived destructor has
 * finished.
 */
#include "mpr/core/msm/msm_if.h"

#include "mpr/utils/mpr_util_lock.h"

MsmIf::MsmIf() : mp_stateLock(new MprUtil_Lock(false)) {}

MsmIf::~MsmIf() { delete mp_stateLock; }
