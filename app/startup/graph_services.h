// The map's services in the container: the graph sources over the open
// database, the layout service, and a GraphController for each map view
// (the page uid of a local map, none for the whole map).
#pragma once

namespace vellumo {

class ServiceLocator;

// The three take their places in the container's numbered order.
void registerGraphController(ServiceLocator& services);
void registerGraphLayout(ServiceLocator& services);
void registerGraphSources(ServiceLocator& services);

}  // namespace vellumo
