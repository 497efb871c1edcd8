// A file layer for the AV index's file interface in cases whose media are not the media
// core's managers' (no media core, or managers not registered with its file layer): the
// media Fsys has mounted, by drive paths ("A:\\AVF_INFO\\AVIN0001.INP") or by a media
// manager's prefix of a mounted device ("/mnt/vx/AVF_INFO" on the drive of "/dev/vx"), with
// the media core's file results for what Fsys answers. Linked into a test program, it is installed
// when the program starts; a case that runs the media core's own layer installs that one and
// puts this one back after (AviFsysFileLayer()).
#pragma once

struct CS_AviFileLayer;

const CS_AviFileLayer* AviFsysFileLayer();
