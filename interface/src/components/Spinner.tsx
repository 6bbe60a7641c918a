// A small spinning ring for short waits; its label is for screen readers.
import type { JSX } from 'react';

export function Spinner({ label, size = 16 }: { label: string; size?: number }): JSX.Element {
  return (
    <span className="spinner" role="status" style={{ width: size, height: size }}>
      <span className="visually-hidden">{label}</span>
    </span>
  );
}
