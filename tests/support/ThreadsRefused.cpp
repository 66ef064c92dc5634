#include "ThreadsRefused.h"

#include <cstddef>

namespace dk::test {

ThreadsRefused::ThreadsRefused()
{
    m_saved = ::pthread_getattr_default_np(&m_was) == 0;
    pthread_attr_t refused;
    if (!m_saved || ::pthread_attr_init(&refused) != 0)
        return;
    // A stack of 128 TB: more than a process's address space can hold.
    m_inPlace = ::pthread_attr_setstacksize(&refused, size_t(1) << 47) == 0 && ::pthread_setattr_default_np(&refused) == 0;
    ::pthread_attr_destroy(&refused);
}

ThreadsRefused::~ThreadsRefused()
{
    if (!m_saved)
        return;
    if (m_inPlace)
        ::pthread_setattr_default_np(&m_was);
    ::pthread_attr_destroy(&m_was);
}

} // namespace dk::test
