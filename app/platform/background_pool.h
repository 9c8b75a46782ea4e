// The program's own worker threads for file and picture work (imports,
// thumbnails, copies, probes), apart from Qt's global thread pool: Qt's
// raster painting splits large fills over the global pool and waits for
// them on the UI thread, so a queue of our work there would stall frames
// until it drained.
#pragma once

class QThreadPool;

namespace vellumo {

QThreadPool& backgroundPool();

}  // namespace vellumo
