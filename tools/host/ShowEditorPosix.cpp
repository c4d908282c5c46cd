/*
 * Refuses every show with an error and touches none of its arguments.
 */
#include "tools/host/ShowEditor.h"

namespace testhost {

kit::Result<ShowReport> showEditor(Instance&, const RenderJob&, const ShowSettings&) {
    return kit::failure("this host opens editor windows on Windows only");
}

} // namespace testhost
