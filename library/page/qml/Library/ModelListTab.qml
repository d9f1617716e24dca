import "qrc:/Orvanta/Prefab" as Prefab

// The study list as the root page's first tab: the template of the route "Prefab/ModelList".
Prefab.ModelList {}
