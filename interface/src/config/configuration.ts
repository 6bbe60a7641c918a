// The program's constants, read from the one configuration table that the engine also compiles in.
import configuration from '@config/configuration.json';

export const CONFIG = configuration;
