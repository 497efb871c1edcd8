// The common services of one database: the compatibility switch, the version data, the
// file access, the journal and the configuration, made for the medium's device type.
#pragma once

#include "mpr/utils/mpr_types.h"

class hdAvcIfo_Ver;
class hdAvcIfo_File;
class Backup;
class hdAvcIfo_Config;

class hdAvcIfo_Common {
public:
    explicit hdAvcIfo_Common(UInt32 deviceType);
    ~hdAvcIfo_Common();
    hdAvcIfo_Common(const hdAvcIfo_Common&) = delete;
    hdAvcIfo_Common& operator=(const hdAvcIfo_Common&) = delete;

    UInt8 m_compatible;
    hdAvcIfo_Ver* mp_ver;
    hdAvcIfo_File* mp_file;
    Backup* mp_backup;
    hdAvcIfo_Config* mp_config;
};
