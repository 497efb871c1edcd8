// The one source of camera_library_pch, the target that makes the precompiled header the
// product's libraries share (cmake/camera.cmake): the header is all it builds.
