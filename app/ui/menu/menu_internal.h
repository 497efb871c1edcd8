// Shared inside the menu module.
#pragma once

void menu_BuildItemTable();
