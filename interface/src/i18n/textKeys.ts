// The typed address of a text: namespace and dotted key ("mainSidebar.header.createNewProject"), derived from the
// English table so that a mistyped key is a compile error.
import type { english } from './en';

export type TextTable = { [key: string]: string | TextTable };

type Paths<T> = {
  [K in keyof T & string]: T[K] extends string ? K : `${K}.${Paths<T[K]>}`;
}[keyof T & string];

export type TextKey = Paths<typeof english>;
export type Namespace = keyof typeof english;
