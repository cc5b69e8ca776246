// How a process that draws or receives pages keeps the memory it frees.
#pragma once

namespace common::render {

// From here on, memory this process frees stays with it for its next allocations instead of
// going back to the system. Each return of memory to the system (a large block unmapped, the
// heap trimmed) makes every core that ran one of the process's threads flush its address
// cache, by an interrupt the freeing thread waits for; on a virtual machine, whose idle cores
// must be woken for it, a page's worth of them cost more than packing the page. Meant for a
// process that ends with its job: the render process, with its address-space limit, and the
// batch modes.
void KeepFreedMemory();

}  // namespace common::render
